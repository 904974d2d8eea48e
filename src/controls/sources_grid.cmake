# The data grid: model, filter/sort proxy, display formats and stored layouts (no widgets)...
list(APPEND VAREN_CORE_SOURCES
  controls/GridColumn.cpp
  controls/GridFormat.cpp
  controls/GridModel.cpp
  controls/GridProxy.cpp
  controls/GridLayoutStore.cpp
)
# ...and the view with its two-level header, filter row and footer.
list(APPEND VAREN_WIDGETS_SOURCES
  controls/GridHeader.cpp
  controls/GridDelegate.cpp
  controls/GridView.cpp
)
