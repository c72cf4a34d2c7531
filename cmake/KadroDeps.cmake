# Debian libraries under platform/. Only kadro_platform links them directly; the tests may use
# the independent barcode readers (zbar, libdmtx) to check what the barcode engine draws.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
# Only what a platform/ file includes is required; a library joins here with its first user.
pkg_check_modules(KADRO_PKG REQUIRED IMPORTED_TARGET
  glib-2.0 gobject-2.0
  cairo pango pangocairo fontconfig freetype2
  libgsf-1
  libpng libdeflate libjpeg libtiff-4
  sqlite3 odbc)
# The display back end of the class framework (platform/framework/gtk only); X11 tells it the
# keyboard layout in use.
pkg_check_modules(KADRO_GTK REQUIRED IMPORTED_TARGET gtk+-3.0 x11)
find_library(KADRO_GIF_LIB gif REQUIRED)
find_library(KADRO_ZINT_LIB zint REQUIRED)
find_library(KADRO_CUPS_LIB cups REQUIRED)
pkg_check_modules(KADRO_TEST_READERS REQUIRED IMPORTED_TARGET zbar libdmtx)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
