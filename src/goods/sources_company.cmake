# Suppliers.
list(APPEND VAREN_CORE_SOURCES
  goods/CompanyStore.cpp
)
