// Text and JSON renderings of what a result received.
#include "json_codec.h"
#include "testcimom/object_manager.h"

namespace testcimom {

// One line per item, so an index here is also an index into `items`.
std::vector<std::string> RecordedResult::Lines() const {
  std::vector<std::string> lines;
  lines.reserve(items.size());
  for (const auto& item : items) lines.push_back(item.text);
  return lines;
}

std::vector<Path> RecordedResult::Paths() const {
  std::vector<Path> paths;
  for (const auto& item : items) {
    // Data and error items carry no path of interest and are skipped, so positions here need not
    // match those in `items`.
    if (item.kind == Delivered::Kind::ObjectPath || item.kind == Delivered::Kind::Instance)
      paths.push_back(item.path);
  }
  return paths;
}

// Builds an object with done, items and violations, where the "kind" of each item tells which
// other members to expect. A negative indent puts everything on one line.
std::string RecordedResult::ToJson(int indent) const {
  using detail::Json;
  Json out = Json::object();
  out["done"] = done;
  Json list = Json::array();
  for (const auto& item : items) {
    Json j = Json::object();
    switch (item.kind) {
      case Delivered::Kind::Instance: {
        j["kind"] = "instance";
        Json inst = detail::InstanceToJson(item.instance);
        // The members are copied into the item itself instead of being nested, so they stand
        // beside "kind", and one of that name would replace it.
        for (auto& member : inst.items()) j[member.key()] = member.value();
        break;
      }
      case Delivered::Kind::ObjectPath:
        j["kind"] = "objectPath";
        j["path"] = item.text;
        j["nameSpace"] = item.path.nameSpace;
        j["className"] = item.path.className;
        j["keys"] = detail::KeysToJson(item.path);
        break;
      case Delivered::Kind::Data: {
        j["kind"] = "data";
        Json value = detail::ValueToJson(item.data);
        // Flattened in the same way as an instance.
        for (auto& member : value.items()) j[member.key()] = member.value();
        break;
      }
      case Delivered::Kind::Error:
        j["kind"] = "error";
        j["message"] = item.text;
        break;
    }
    list.push_back(std::move(j));
  }
  out["items"] = std::move(list);
  out["violations"] = violations;
  // Texts a provider delivers need not be UTF-8: a byte that is not becomes
  // U+FFFD rather than an exception out of a rendering.
  return out.dump(indent, ' ', false, Json::error_handler_t::replace);
}

}  // namespace testcimom
