/*
 * Checks the version block, icon and manifest embedded in the built program without running it.
 * Version data is copied into a buffer by the version API, while the icon and manifest are read
 * from the file mapped as data. Pointers into either source live only as long as the buffer or the
 * mapping does.
 */
#include "host/win32/resource_ids.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace {

// marlinvox.exe lies beside this test program.
std::filesystem::path programPath() {
    wchar_t self[MAX_PATH];
    // Starting from this executable's own path makes the lookup independent of the working
    // directory.
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    return std::filesystem::path(self).parent_path() / L"marlinvox.exe";
}

// Reads one string from the table for language 0x0409 and code page 0x04e4, which is 1252. The
// text is copied out of the block up to its null. A missing entry gives a visible placeholder, so
// the comparison fails with a readable value.
std::wstring versionString(const std::vector<char>& block, const wchar_t* name) {
    void* value = nullptr;
    UINT length = 0;
    const std::wstring query = std::wstring(L"\\StringFileInfo\\040904e4\\") + name;
    if (!VerQueryValueW(block.data(), query.c_str(), &value, &length)) {
        return L"(missing)";
    }
    return static_cast<const wchar_t*>(value);
}

TEST(ResourcesTest, VersionBlockNamesTheProduct) {
    const std::wstring path = programPath().wstring();
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), nullptr);
    ASSERT_GT(size, 0u);
    std::vector<char> block(size);
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, block.data()));

    // VerQueryValueW hands back a pointer into `block`, so nothing is freed here and `block` must
    // stay alive and unchanged.
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    // MAKELONG takes the low word first. MAKELONG(0, 1) is 0x00010000, major 1 and minor 0;
    // MAKELONG(1, 0) is 1, build 0 and revision 1. Together they read 1.0.0.1.
    EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(0, 1));
    EXPECT_EQ(fixed->dwFileVersionLS, MAKELONG(1, 0));
    EXPECT_EQ(fixed->dwProductVersionMS, MAKELONG(0, 1));
    EXPECT_EQ(fixed->dwProductVersionLS, MAKELONG(1, 0));

    const struct {
        const wchar_t* name;
        const wchar_t* value;
    } strings[] = {
        {L"FileDescription", L"Zelmo Call Center"}, {L"ProductName", L"Zelmo Call Center"},
        {L"FileVersion", L"1.0.0+1"},              {L"ProductVersion", L"1.0.0+1"},
        {L"InternalName", L"marlinvox"},           {L"OriginalFilename", L"marlinvox.exe"},
    };
    for (const auto& s : strings) {
        EXPECT_EQ(versionString(block, s.name), s.value);
    }

    DWORD* translation = nullptr;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length));
    // Low word language, high word code page: the same pair that forms the key 040904e4 in
    // versionString.
    EXPECT_EQ(*translation, MAKELONG(0x0409, 1252));
}

class ProgramResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Mapped as data only, so none of the program's code runs and its resources can still be
        // found.
        m_program = LoadLibraryExW(programPath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(m_program, nullptr);
    }
    void TearDown() override { FreeLibrary(m_program); }

    // Gives a view straight into the mapped file, valid until TearDown frees the module. A missing
    // resource gives an empty view, which the callers' size checks catch.
    std::string_view resource(LPCWSTR name, LPCWSTR type) const {
        HRSRC found = FindResourceW(m_program, name, type);
        if (!found) {
            return {};
        }
        return {static_cast<const char*>(LockResource(LoadResource(m_program, found))), SizeofResource(m_program, found)};
    }

    HMODULE m_program = nullptr;
};

#pragma pack(push, 2)
// One entry of an icon group resource. Two-byte packing keeps it at the stored 4 + 4 + 4 + 2 = 14
// bytes; default alignment would pad it to 16.
struct IconGroupEntry {
    BYTE width, height, colours, reserved;
    WORD planes, bitCount;
    DWORD bytes;
    WORD id;
};
// The group header with its first entry, 6 + 14 = 20 bytes. Without the packing, `entries` would
// start at offset 8 instead of 6.
struct IconGroup {
    WORD reserved, type, count;
    IconGroupEntry entries[1];
};
#pragma pack(pop)

// Reads four bytes, most significant first, as PNG stores its integers: 00 00 01 00 gives 256. The
// cast keeps bytes from 0x80 up from being sign-extended. The caller must ensure that `at + 3`
// lies within the view.
unsigned bigEndian32(std::string_view bytes, size_t at) {
    unsigned value = 0;
    for (size_t i = 0; i < 4; ++i) {
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    }
    return value;
}

TEST_F(ProgramResourcesTest, IconIsOne256PixelPngOf32Bits) {
    const std::string_view group = resource(MAKEINTRESOURCEW(IDI_APP_ICON), RT_GROUP_ICON);
    ASSERT_GE(group.size(), sizeof(IconGroup));
    const auto* icons = reinterpret_cast<const IconGroup*>(group.data());
    ASSERT_EQ(icons->count, 1);
    EXPECT_EQ(icons->entries[0].width, 0) << "0 means 256";
    EXPECT_EQ(icons->entries[0].bitCount, 32);

    // The group only describes the icon; its entry's id names the RT_ICON resource that holds the
    // image.
    const std::string_view image = resource(MAKEINTRESOURCEW(icons->entries[0].id), RT_ICON);
    // The checks below read up to byte 25. After the 8-byte signature and the first chunk's length
    // and type, width is at 16, height at 20, bit depth at 24 and colour type at 25.
    ASSERT_GT(image.size(), 26u);
    EXPECT_EQ(image.substr(0, 8), std::string_view("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(bigEndian32(image, 16), 256u) << "width";
    EXPECT_EQ(bigEndian32(image, 20), 256u) << "height";
    EXPECT_EQ(image[24], 8) << "8 bits per channel";
    EXPECT_EQ(image[25], 6) << "with alpha: 32 bits per pixel";
}

TEST_F(ProgramResourcesTest, ManifestAsksForNoElevationPerMonitorDpiAndWindows10) {
    const std::string_view manifest = resource(MAKEINTRESOURCEW(1), RT_MANIFEST);
    ASSERT_FALSE(manifest.empty());
    // Matched as literal text, so a different attribute order or spacing in the manifest also
    // fails. The GUID is the supported-OS id of Windows 10.
    for (const char* part : {"level=\"asInvoker\" uiAccess=\"false\"", ">PerMonitorV2<",
                             "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"}) {
        EXPECT_NE(manifest.find(part), std::string_view::npos) << part;
    }
}

}  // namespace
