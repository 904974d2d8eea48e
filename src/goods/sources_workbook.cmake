# The workbook reader of the goods import: .xls through libfreexl, .xlsx through libzip, and the
# rows turned into checked goods values.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VAREN_FREEXL REQUIRED IMPORTED_TARGET GLOBAL freexl)
pkg_check_modules(VAREN_LIBZIP REQUIRED IMPORTED_TARGET GLOBAL libzip)
set(VAREN_WORKBOOK_SOURCES
  goods/Workbook.cpp
  goods/WorkbookNumber.cpp
  goods/WorkbookRows.cpp
  goods/WorkbookXls.cpp
  goods/WorkbookXlsx.cpp
)
list(APPEND VAREN_CORE_SOURCES ${VAREN_WORKBOOK_SOURCES})
list(APPEND VAREN_CORE_LIBS PkgConfig::VAREN_FREEXL PkgConfig::VAREN_LIBZIP)
