# Money rules and the posting of sales, payments, prepaid deposits, corrections and deletions;
# the customer's group terms.
list(APPEND VAREN_CORE_SOURCES
  sales/SalesRules.cpp
  sales/SalesPosting.cpp
  customers/CustInfo.cpp
  customers/CustomerStore.cpp
)
