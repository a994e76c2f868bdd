// JSON form of values, paths and instances, shared by the repository loader
// and the rendering of recorded results.
#ifndef TESTCIMOM_SRC_JSON_CODEC_H
#define TESTCIMOM_SRC_JSON_CODEC_H

#include <nlohmann/json.hpp>

#include <string>

#include "testcimom/model.h"

namespace testcimom::detail {

using Json = nlohmann::ordered_json;

// {"type": "uint32", "value": 5}; references as path text, dateTimes as
// their CIM text, embedded instances as instance objects, null as null.
Json ValueToJson(const Value& value);
// Reads a typed value, or a bare JSON string, boolean, number, null or array
// of those. Returns false with a reason in `error`.
bool ValueFromJson(const Json& json, Value& out, std::string& error);
// {"name": typed value, ...} of keys.
Json KeysToJson(const Path& path);
// {"path":..,"nameSpace":..,"className":..,"keys":{..},"properties":{..}}.
Json InstanceToJson(const Instance& instance);
// Reads {"class","namespace","properties","keys"}: the instance form of the
// repository file.
bool InstanceFromJson(const Json& json, Instance& out, std::vector<std::string>& keyNames,
                      std::string& error);

}  // namespace testcimom::detail

#endif
