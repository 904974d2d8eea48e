# The customer record: the customer store, the card-number uniqueness step, and the record window.
list(APPEND VAREN_CORE_SOURCES
  customers/CardNoUniqueness.cpp
)
list(APPEND VAREN_WIDGETS_SOURCES
  customers/FrmCustomInfo.cpp
)
