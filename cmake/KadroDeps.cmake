# Debian libraries under platform/. Only kadro_platform links them directly.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
pkg_check_modules(KADRO_PKG REQUIRED IMPORTED_TARGET
  glib-2.0 gobject-2.0)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
