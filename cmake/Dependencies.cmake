# Every library comes from the Debian packages that scripts/install-deps.sh installs.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET sqlite3)
pkg_check_modules(HIDAPI REQUIRED IMPORTED_TARGET hidapi-hidraw)
pkg_check_modules(LIBUDEV REQUIRED IMPORTED_TARGET libudev)
pkg_check_modules(LIBEVDEV REQUIRED IMPORTED_TARGET libevdev)
pkg_check_modules(XKBCOMMON REQUIRED IMPORTED_TARGET xkbcommon)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
pkg_check_modules(ZLIB REQUIRED IMPORTED_TARGET zlib)
pkg_check_modules(LIBCURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(LIBCRYPTO REQUIRED IMPORTED_TARGET libcrypto)
pkg_check_modules(LIBPULSE REQUIRED IMPORTED_TARGET libpulse)
pkg_check_modules(FFTW3 REQUIRED IMPORTED_TARGET fftw3f)
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11 xext)
pkg_check_modules(LIBSYSTEMD REQUIRED IMPORTED_TARGET libsystemd)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2 SDL2_image)
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo pangocairo pango fontconfig)

add_library(clavio_deps_ui INTERFACE)
target_link_libraries(clavio_deps_ui INTERFACE PkgConfig::SDL2 PkgConfig::CAIRO Threads::Threads)

add_library(clavio_deps_core INTERFACE)
target_link_libraries(clavio_deps_core INTERFACE
  PkgConfig::SQLITE3 PkgConfig::HIDAPI PkgConfig::LIBUDEV PkgConfig::LIBEVDEV
  PkgConfig::XKBCOMMON PkgConfig::MINIZIP PkgConfig::ZLIB PkgConfig::LIBCURL
  PkgConfig::LIBPULSE PkgConfig::FFTW3 PkgConfig::X11 PkgConfig::LIBSYSTEMD
  PkgConfig::LIBCRYPTO Threads::Threads)
