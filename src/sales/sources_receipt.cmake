# The customer receipt: layout, drawing (printer page, PDF, picture) and the reading of a stored
# entry for a copy...
list(APPEND VAREN_CORE_SOURCES
  sales/Receipt.cpp
  sales/ReceiptPaint.cpp
  sales/ReceiptStore.cpp
)
# ...and the receipt printer, which chooses the system printer.
list(APPEND VAREN_WIDGETS_SOURCES
  sales/MiniPrinter.cpp
)
list(APPEND VAREN_WIDGETS_LIBS Qt6::PrintSupport)
