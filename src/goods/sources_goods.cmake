# The goods catalogue and the stock of a day: the stores...
list(APPEND VAREN_CORE_SOURCES
  goods/GoodsStore.cpp
  goods/StockOfDay.cpp
  goods/StockTotals.cpp
)
# ...and their windows.
list(APPEND VAREN_WIDGETS_SOURCES
  goods/FrmGoodsCode.cpp
  goods/FrmViewGoodsJaego.cpp
)
