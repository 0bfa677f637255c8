/*
 * Joins reading and writing in one interface; one Status override serves both bases.
 */
#pragma once

#include "base/IReader.h"
#include "base/IWriter.h"

namespace orv {

class IStream : public IReader, public IWriter {};

}  // namespace orv
