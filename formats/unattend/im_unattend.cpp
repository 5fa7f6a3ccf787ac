// im_unattend.dll: reads the first-logon commands of an answer file.
#include "formats/unattend/unattend_format.h"

VANTRELL_IMPORT_PLUGIN_ROWS("Answer file first-logon commands (*.xml)|*.xml", vantrell::unattendformat::readFile)
