# Third-party packages, all from the distribution (scripts/setup installs them).
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets Network WebSockets Charts Svg Multimedia HttpServer Test Concurrent)
# Qt Test puts the absolute build and source folders of each test into its compile command, for test
# data found by QFINDTESTDATA, which no test here uses; without them the compiler cache serves a test's
# objects to another build folder and to a fresh clone as it does every other object.
set_property(TARGET Qt6::Test PROPERTY INTERFACE_COMPILE_DEFINITIONS QT_TESTLIB_LIB)
find_package(QCoro6 REQUIRED COMPONENTS Core Network WebSockets)
find_package(nlohmann_json REQUIRED)
find_package(GTest REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(XLSXWRITER REQUIRED IMPORTED_TARGET xlsxwriter)
# WebRTC media (the WebRTC plug-in and the telephony stand-in's media peer).
pkg_check_modules(GST REQUIRED IMPORTED_TARGET gstreamer-1.0 gstreamer-webrtc-1.0 gstreamer-sdp-1.0 gstreamer-app-1.0
  gstreamer-audio-1.0)

find_package(ICU REQUIRED COMPONENTS uc i18n)
find_path(PHONENUMBER_INCLUDE_DIR phonenumbers/phonenumberutil.h REQUIRED)
find_library(PHONENUMBER_LIBRARY phonenumber REQUIRED)
if(NOT TARGET zelmo::phonenumber)
  add_library(zelmo::phonenumber INTERFACE IMPORTED)
  target_include_directories(zelmo::phonenumber INTERFACE ${PHONENUMBER_INCLUDE_DIR})
  target_link_libraries(zelmo::phonenumber INTERFACE ${PHONENUMBER_LIBRARY})
  if(ZELMO_SANITIZE)
    # The undefined-behaviour checks reference the type information of the protocol-buffer types
    # that the phone-number headers use.
    find_library(PROTOBUF_LIBRARY protobuf REQUIRED)
    target_link_libraries(zelmo::phonenumber INTERFACE ${PROTOBUF_LIBRARY})
  endif()
endif()

if(ZELMO_BUILD_BENCHMARKS)
  find_package(benchmark REQUIRED)
endif()
