# Customer search: the search store and the phone-number pieces it reads.
list(APPEND VAREN_CORE_SOURCES
  customers/CustomerSearch.cpp
  customers/PhonePieces.cpp
)
