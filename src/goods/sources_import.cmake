# The goods import: the checked rows written in batches...
list(APPEND VAREN_CORE_SOURCES
  goods/GoodsImport.cpp
)
# ...and its window, opened by the catalogue.
list(APPEND VAREN_WIDGETS_SOURCES
  goods/FrmLoadGoodsCode.cpp
)
