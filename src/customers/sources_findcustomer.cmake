# Customer lookup: the card lookup with its boxes (also for the card readers), and the search window.
list(APPEND VAREN_CORE_SOURCES
  customers/CardLookup.cpp
)
list(APPEND VAREN_WIDGETS_SOURCES
  customers/FrmFindCustomer.cpp
)
