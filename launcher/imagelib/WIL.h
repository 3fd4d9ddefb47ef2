// Public: the image library unit in one include: record layouts, the library classes, the
// registry and the binding of the image key library.
#pragma once

#include "launcher/imagelib/ImageKeyLibrary.h"
#include "launcher/imagelib/ImageLibManager.h"
#include "launcher/imagelib/PakImages.h"
#include "launcher/imagelib/WMImages.h"
#include "launcher/imagelib/WMPackageImages.h"
#include "launcher/imagelib/WilRecords.h"
