// What every test program reads besides the common headers.
#include "core.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>
