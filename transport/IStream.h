/*
 * Joins reading and writing in one interface for two-way streams.
 */
#pragma once

#include "transport/IReader.h"
#include "transport/IWriter.h"

namespace orv {

class IStream : public IReader, public IWriter {};

}  // namespace orv
