# SPDX-License-Identifier: Apache-2.0
# Read by CPack for each generator of the Windows cross-build. The installer is named as a
# setup program and installs the build's whole install as one, without a folder of its own or
# components to choose; the zip is named as the folder it unpacks to.
if(CPACK_GENERATOR STREQUAL "NSIS")
  set(CPACK_PACKAGE_FILE_NAME "zurconvert-${CPACK_PACKAGE_VERSION}-win64-setup")
  set(CPACK_MONOLITHIC_INSTALL ON)
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
endif()
