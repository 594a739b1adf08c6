// The data and update statements: values typed into workspace series.
#pragma once

#include "codegen/reader.h"

namespace vq {

int dataCmd(Source src);
int updateCmd(Source src);

}  // namespace vq
