// SPDX-License-Identifier: Apache-2.0
#pragma once
// Reads a GeoJSON download of the archive's newer services: one or more FeatureCollection
// documents one after another (pages saved into one file), each reading the `properties` of
// a feature. Read as a stream, with no limit on a line's length: what is held is the reading in
// hand, whatever the size of the document. Members other than those read are passed over, at
// any depth.

#include "conversion/geojson_blocks.h"
#include "conversion/service_reading.h"
#include "runtime/byte_source.h"
#include "runtime/run_error.h"

namespace zur {

/// Every reading of the source, handed to `collector` in file order; a reading's line is that
/// of its feature's "{". Error 13 for invalid JSON (at the line of the character where it is
/// found; a source cut short at its last line), a document that is no FeatureCollection (at its
/// first line, quoting the description of the archive's error answer), a feature without a
/// time or with a property of a type the reading cannot have (at the feature's line), and as
/// the collector refuses a reading. The source's own read failure is its error.
/// A source of more than one block is parsed on a few threads besides (geojson_blocks.h), with
/// every reading, line and error as above.
Status readGeoJson(ByteSource& source, ServiceReadingSink& collector);
Status readGeoJson(ByteSource& source, ServiceReadingSink& collector, const GeoJsonSplit& split);

} // namespace zur
