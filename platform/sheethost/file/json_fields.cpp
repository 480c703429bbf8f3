/*
 * Helpers that check the workbook format's JSON as it is read: parse_json parses text and notes
 * the first duplicated key, Fields wraps one parsed object and checks its keys and value types,
 * and array_of and object_of fetch nested containers. Every check that fails goes through fail, so
 * each message carries the "where" prefix the caller gave. A Fields object keeps a reference to
 * its Json, so the parsed document must outlive it.
 */
#include "file/json_fields.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <vector>

namespace sheethost::file::detail {
namespace {

// Records the first key written twice in one object, with the path to it, while
// the parser builds the document (the document itself keeps only one value).
class DuplicateKeys {
 public:
  // Called by the parser for every event. Returning true keeps every element, so the parsed
  // document is built in full and only the first duplicate is noted.
  bool operator()(int, Json::parse_event_t event, Json& parsed) {
    using Event = Json::parse_event_t;
    // frames_ is a stack with one entry per open object or array, and the innermost is at the
    // back.
    switch (event) {
      case Event::object_start:
        frames_.push_back({true});
        break;
      case Event::array_start:
        frames_.push_back({false});
        break;
      case Event::key: {
        Frame& top = frames_.back();
        top.key = parsed.get<std::string>();
        // insert fails when the key is already in this object's set, but only the first such key
        // is kept in found_.
        if (!top.keys.insert(top.key).second && !found_)
          found_ = "the key " + in_quotes(top.key) + " is written twice" + path();
        break;
      }
      // A closed container is popped and then counts as one finished value of its parent, which is
      // why the fallthrough is needed.
      case Event::object_end:
      case Event::array_end:
        frames_.pop_back();
        [[fallthrough]];
      case Event::value:
        // A finished element moves its array on.
        if (!frames_.empty() && !frames_.back().is_object) ++frames_.back().index;
        break;
    }
    return true;
  }
  const std::optional<std::string>& found() const { return found_; }

 private:
  struct Frame {
    bool is_object;
    std::set<std::string> keys{};
    std::string key{};
    int index = 0;
  };

  // Where the innermost object sits: " in sheets[1].cells".
  std::string path() const {
    std::string p;
    // The last frame is skipped because it is the object that holds the duplicate. For
    // {"sheets":[{},{"cells":{"a":1,"a":2}}]} the frames are root (key sheets), the array (index
    // 1), the sheet (key cells) and cells, which gives "sheets[1].cells".
    for (std::size_t i = 0; i + 1 < frames_.size(); ++i) {
      if (frames_[i].is_object)
        p += (p.empty() ? "" : ".") + frames_[i].key;
      else
        p += "[" + std::to_string(frames_[i].index) + "]";
    }
    return p.empty() ? "" : " in " + p;
  }

  std::vector<Frame> frames_;
  std::optional<std::string> found_;
};

}  // namespace

void fail(const std::string& where, const std::string& what) {
  // When where is empty, the message is what alone, with no ": " before it.
  throw WorkbookFileError(WorkbookFileError::Kind::invalid_content, where.empty() ? what : where + ": " + what);
}

// A non-empty string "name" wins. Otherwise the zero-based i is shown from 1, so i = 1 gives
// "control 2".
std::string labelled(std::string_view what, const Json& j, std::size_t i) {
  if (j.is_object()) {
    const auto name = j.find("name");
    if (name != j.end() && name->is_string() && !name->get_ref<const std::string&>().empty())
      return std::string(what) + " '" + name->get<std::string>() + "'";
  }
  return std::string(what) + " " + std::to_string(i + 1);
}

Fields::Fields(const Json& j, std::string where, std::initializer_list<const char*> allowed)
    : j_(j), where_(std::move(where)) {
  // Each key not in allowed fails, so a misspelt key is an error and is not ignored. The check is
  // a linear search per key.
  if (!j.is_object()) fail(where_, std::string("expected an object, found ") + j.type_name());
  for (const auto& [key, value] : j.items())
    if (std::none_of(allowed.begin(), allowed.end(), [&](const char* a) { return key == a; }))
      fail(where_, "unknown key " + in_quotes(key));
}

const Json* Fields::find(const char* key) const {
  const auto it = j_.find(key);
  return it == j_.end() ? nullptr : &*it;
}

const Json& Fields::required(const char* key) const {
  const Json* v = find(key);
  if (!v) fail(where_, "missing " + in_quotes(key));
  return *v;
}

// The fallback is used only when the key is absent. A key that is present but holds null or the
// wrong type throws.
std::string Fields::text(const char* key, std::string fallback) const {
  const Json* v = find(key);
  return v ? text_of(*v, key) : fallback;
}

double Fields::number(const char* key, double fallback) const {
  const Json* v = find(key);
  return v ? number_of(*v, key) : fallback;
}

bool Fields::boolean(const char* key, bool fallback) const {
  const Json* v = find(key);
  if (!v) return fallback;
  if (!v->is_boolean()) wrong_type(key, "true or false", *v);
  return v->get<bool>();
}

std::string Fields::text_of(const Json& v, const char* key) const {
  if (!v.is_string()) wrong_type(key, "a string", v);
  return v.get<std::string>();
}

double Fields::number_of(const Json& v, const char* key) const {
  if (!v.is_number()) wrong_type(key, "a number", v);
  return v.get<double>();
}

int Fields::integer_of(const Json& v, const char* key, int low, int high) const {
  const double d = number_of(v, key);
  // The whole-number and range checks run on the double, so the cast below always gets a value in
  // [low, high]. For example, 2.5 fails the trunc test and 7 fails when high is 6.
  if (d != std::trunc(d) || d < low || d > high)
    fail(where_, in_quotes(key) + " must be a whole number from " + std::to_string(low) + " to " +
                     std::to_string(high) + ", found " + v.dump());
  return static_cast<int>(d);
}

void Fields::wrong_type(const char* key, const char* expected, const Json& found) const {
  fail(where_, in_quotes(key) + " must be " + expected + ", found " + found.type_name());
}

const Json& array_of(const Fields& f, const char* key) {
  // A function-local static empty array, so callers can loop over the result with no null check.
  // Otherwise the reference points into the caller's document.
  static const Json empty = Json::array();
  const Json* v = f.find(key);
  if (!v) return empty;
  if (!v->is_array()) f.wrong_type(key, "an array", *v);
  return *v;
}

const Json& object_of(const Fields& f, const char* key) {
  static const Json empty = Json::object();
  const Json* v = f.find(key);
  if (!v) return empty;
  if (!v->is_object()) f.wrong_type(key, "an object", *v);
  return *v;
}

ParsedJson parse_json(std::string_view text) {
  DuplicateKeys duplicates;
  ParsedJson parsed;
  try {
    // std::ref passes this DuplicateKeys itself and not a copy, so what it found can be read after
    // parsing.
    parsed.root = Json::parse(text, std::ref(duplicates));
  } catch (const Json::parse_error& e) {
    std::string message = e.what();
    // Drop the library's "[json.exception.parse_error.101] " tag.
    if (const std::size_t tag_end = message.find("] "); message.starts_with("[json.") && tag_end != std::string::npos)
      message.erase(0, tag_end + 2);
    throw WorkbookFileError(WorkbookFileError::Kind::not_a_workbook,
                            "the file is not a workbook: it is not JSON (" + message + ")");
  }
  // A duplicate key does not throw here. It is handed back for the caller to judge.
  parsed.duplicate = duplicates.found();
  return parsed;
}

}  // namespace sheethost::file::detail
