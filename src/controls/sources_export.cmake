# Grid exports (text, CSV, HTML, RTF, Excel 97) and grid printing with preview.
list(APPEND VAREN_CORE_SOURCES
  controls/GridExportTable.cpp
  controls/GridExportXls.cpp
)
list(APPEND VAREN_WIDGETS_SOURCES
  controls/GridExport.cpp
  controls/GridPrint.cpp
)
# The print preview is part of the printing header.
list(APPEND VAREN_WIDGETS_PUBLIC_LIBS Qt6::PrintSupport)
