#include "bench_app.h"

#include "core/theme/app_theme.h"
#include "core/utils/phone/phone.h"

namespace zelmo::bench {
namespace {

// Runs before QApplication reads the platform to use.
int& offscreen(int& argc) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return argc;
}

}  // namespace

BenchApp::BenchApp(int& argc, char** argv) : QApplication(offscreen(argc), argv) {
    AppTheme::light().applyTo(*this);
    Phone::format(QStringLiteral("+12025550123"));  // the phone library reads its metadata once per process
}

}  // namespace zelmo::bench
