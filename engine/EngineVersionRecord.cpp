// KolmDataEngine's version record, read by the workstation diagnosis out of the installed files.
#include "common/VersionRecord.h"

CAFE_VERSION_RECORD(KolmDataEngine, cafe::kReleaseMajor, cafe::kReleaseMinor, cafe::kReleaseBuild,
                    cafe::kReleaseRevision)
