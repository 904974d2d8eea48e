# The device settings window and the serial ports it offers. Qt's port list is asked by the window
# only: the core keeps to Qt Core and Gui.
find_package(Qt6 6.4 REQUIRED COMPONENTS SerialPort GLOBAL)
list(APPEND VAREN_CORE_SOURCES
  devices/DeviceSettings.cpp
  devices/SerialPorts.cpp
)
list(APPEND VAREN_WIDGETS_SOURCES
  devices/FrmReaderCidSet.cpp
)
list(APPEND VAREN_WIDGETS_LIBS Qt6::SerialPort)
