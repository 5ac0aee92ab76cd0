/*
 * Writes and deletes the current user's light-theme registry value, and collects the flags a
 * title-bar callback receives. The callback is a static function, so its record is a static vector
 * shared by all instances; constructing an object empties it and destroying one deletes the value.
 */
#include "app_mode_setting.h"

#include <cwchar>

namespace zelmo::host::win32::testing {

namespace {
constexpr const wchar_t* kKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr const wchar_t* kValue = L"AppsUseLightTheme";
}  // namespace

AppModeSetting::AppModeSetting() { darkModeCalls.clear(); }

AppModeSetting::~AppModeSetting() { remove(); }

void AppModeSetting::setDword(DWORD appsUseLightTheme) {
    RegSetKeyValueW(HKEY_CURRENT_USER, kKey, kValue, REG_DWORD, &appsUseLightTheme, sizeof appsUseLightTheme);
}

void AppModeSetting::setText(const wchar_t* appsUseLightTheme) {
    // The size counts the terminating null, as REG_SZ data should: L"0" is stored as (1 + 1) * 2 =
    // 4 bytes.
    RegSetKeyValueW(HKEY_CURRENT_USER, kKey, kValue, REG_SZ, appsUseLightTheme,
                    static_cast<DWORD>((std::wcslen(appsUseLightTheme) + 1) * sizeof(wchar_t)));
}

void AppModeSetting::remove() { RegDeleteKeyValueW(HKEY_CURRENT_USER, kKey, kValue); }

void AppModeSetting::record(HWND, BOOL dark) { darkModeCalls.push_back(dark); }

}  // namespace zelmo::host::win32::testing
