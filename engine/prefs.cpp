#include "engine/prefs.h"

#include <fcntl.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <variant>

#include "engine/log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using Value = std::variant<std::string, int32_t, float>;

struct Store {
  std::mutex mutex;
  fs::path path;
  std::map<std::string, Value, std::less<>> values;
  bool dirty = false;
  bool saves_blocked = false;  // the bad file could not be set aside: never write over it
  bool write_failing = false;  // the last write failed (reported once per failing run)
  bool warned_no_file = false;
};

Store& S() {
  static Store store;
  return store;
}

bool ValidUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    int len = 0;
    uint32_t cp = 0;
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (i + len > s.size()) return false;
    for (int k = 1; k < len; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF)) {
      return false;
    }
    i += len;
  }
  return true;
}

// Text safe to put in a log line: invalid bytes become '?', long text is cut.
std::string Printable(std::string_view s) {
  std::string out;
  for (char c : s.substr(0, 80)) out.push_back(static_cast<unsigned char>(c) >= 0x80 ? '?' : c);
  if (s.size() > 80) out += "...";
  return out;
}

// The parser's message without its "[json.exception...] " tag, with non-ASCII bytes masked.
std::string ParseReason(const nlohmann::json::exception& e) {
  std::string_view what = e.what();
  if (!what.empty() && what.front() == '[') {
    const auto close = what.find("] ");
    if (close != std::string_view::npos) what.remove_prefix(close + 2);
  }
  std::string out;
  for (char c : what) out.push_back(static_cast<unsigned char>(c) >= 0x80 ? '?' : c);
  return out;
}

nlohmann::json FloatToJson(float f) {
  if (std::isnan(f)) return "NaN";
  if (std::isinf(f)) return f > 0 ? "Infinity" : "-Infinity";
  return static_cast<double>(f);
}

std::optional<float> FloatFromJson(const nlohmann::json& j) {
  if (j.is_number()) return static_cast<float>(j.get<double>());
  if (j.is_string()) {
    const auto& s = j.get_ref<const std::string&>();
    if (s == "NaN") return std::numeric_limits<float>::quiet_NaN();
    if (s == "Infinity") return std::numeric_limits<float>::infinity();
    if (s == "-Infinity") return -std::numeric_limits<float>::infinity();
  }
  return std::nullopt;
}

// One entry of the file, or the reason it is unusable.
std::variant<Value, std::string> EntryFromJson(const nlohmann::json& entry) {
  if (!entry.is_object()) return std::string("entry is not an object");
  const auto type = entry.find("type");
  const auto value = entry.find("value");
  if (type == entry.end() || !type->is_string()) return std::string("missing \"type\"");
  if (value == entry.end()) return std::string("missing \"value\"");
  const auto& t = type->get_ref<const std::string&>();
  if (t == "string") {
    if (value->is_string()) return Value(value->get<std::string>());
  } else if (t == "int") {
    if (value->is_number_integer()) {
      const auto v = value->get<int64_t>();
      if (value->is_number_unsigned() ? value->get<uint64_t>() <= INT32_MAX : v >= INT32_MIN && v <= INT32_MAX) {
        return Value(static_cast<int32_t>(v));
      }
    }
  } else if (t == "float") {
    if (auto f = FloatFromJson(*value)) return Value(*f);
  } else {
    return "unknown type \"" + Printable(t) + "\"";
  }
  return "bad value for type \"" + t + "\"";
}

nlohmann::json ToJson(const Store& s) {
  nlohmann::json root = nlohmann::json::object();
  for (const auto& [key, value] : s.values) {
    nlohmann::json entry;
    if (const auto* text = std::get_if<std::string>(&value)) {
      entry = {{"type", "string"}, {"value", *text}};
    } else if (const auto* i = std::get_if<int32_t>(&value)) {
      entry = {{"type", "int"}, {"value", *i}};
    } else {
      entry = {{"type", "float"}, {"value", FloatToJson(std::get<float>(value))}};
    }
    root[key] = std::move(entry);
  }
  return root;
}

// A free name to keep a bad file under: "<file>.corrupt", else "<file>.corrupt.N".
fs::path AsideName(const fs::path& file) {
  fs::path aside = file;
  aside += ".corrupt";
  std::error_code ec;
  for (int n = 1; fs::exists(aside, ec) && n < 1000; ++n) {
    aside = file;
    aside += ".corrupt." + std::to_string(n);
  }
  return aside;
}

std::string ErrnoText() { return std::strerror(errno); }

// What a path that is not a regular file is, for the log.
const char* KindOf(fs::file_type type) {
  switch (type) {
    case fs::file_type::directory: return "a folder";
    case fs::file_type::fifo: return "a named pipe";
    case fs::file_type::character: return "a character device";
    case fs::file_type::block: return "a block device";
    case fs::file_type::socket: return "a socket";
    default: return "not a regular file";
  }
}

// Writes `data` to `file` atomically. Returns an empty text on success, else the reason.
std::string WriteAtomically(const fs::path& file, const std::string& data) {
  std::error_code ec;
  const fs::path dir = file.parent_path();
  if (!dir.empty()) {
    fs::create_directories(dir, ec);
    if (ec) return "cannot create folder: " + ec.message();
  }
  fs::path temp = file;
  temp += ".tmp";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return "cannot create " + temp.string() + ": " + ErrnoText();
  std::string failure;
  std::size_t done = 0;
  while (done < data.size() && failure.empty()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) failure = "write failed: " + ErrnoText();
    else done += static_cast<std::size_t>(n);
  }
  if (failure.empty() && ::fsync(fd) != 0) failure = "fsync failed: " + ErrnoText();
  if (::close(fd) != 0 && failure.empty()) failure = "close failed: " + ErrnoText();
  if (failure.empty() && ::rename(temp.c_str(), file.c_str()) != 0) failure = "rename failed: " + ErrnoText();
  if (!failure.empty()) {
    ::unlink(temp.c_str());
    return failure;
  }
  // Make the rename itself durable.
  const int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return {};
}

bool WriteLocked(Store& s) {
  if (s.path.empty()) {
    if (!s.warned_no_file) {
      log::Warning("PlayerPrefs: no preferences file is open; changes are kept in memory only");
      s.warned_no_file = true;
    }
    return false;
  }
  if (s.saves_blocked) return false;
  const std::string reason = WriteAtomically(s.path, ToJson(s).dump(2) + "\n");
  if (!reason.empty()) {
    if (!s.write_failing) log::Error("PlayerPrefs: cannot save \"{}\": {}; will retry", s.path.string(), reason);
    s.write_failing = true;
    return false;
  }
  if (s.write_failing) log::Info("PlayerPrefs: saved \"{}\" again", s.path.string());
  s.write_failing = false;
  s.dirty = false;
  return true;
}

// Reads at most kMaxFileBytes of `file` into `text`. Returns an empty text on success, else the
// reason the file is unusable (a larger file is one: the store never holds that much).
std::string ReadBounded(const fs::path& file, std::string& text) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return "cannot open: " + ErrnoText();
  std::string failure;
  char buffer[64 * 1024];
  while (failure.empty()) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      failure = "read failed: " + ErrnoText();
    } else if (n == 0) {
      break;
    } else if (text.size() + static_cast<std::size_t>(n) > PlayerPrefs::kMaxFileBytes) {
      failure =
          "larger than " + std::to_string(PlayerPrefs::kMaxFileBytes) + " bytes, the most a preferences file may hold";
    } else {
      text.append(buffer, static_cast<std::size_t>(n));
    }
  }
  ::close(fd);
  if (!failure.empty()) text.clear();
  return failure;
}

// Reads the file into the store. Returns false when the file existed but was unusable.
bool ReadLocked(Store& s) {
  std::error_code ec;
  const fs::path& file = s.path;
  const auto status = fs::status(file, ec);
  if (status.type() == fs::file_type::not_found) return true;

  std::string failure;
  nlohmann::json root;
  if (ec) {
    failure = ec.message();
  } else {
    std::string text;
    failure = ReadBounded(file, text);
    if (failure.empty() && text.find('\0') != std::string::npos) {
      // The parser takes a NUL byte for the end of the text and would drop the rest silently.
      failure = "holds a NUL byte";
    }
    if (failure.empty()) {
      try {
        root = nlohmann::json::parse(text);
        if (!root.is_object()) failure = "not a JSON object";
      } catch (const nlohmann::json::exception& e) {
        failure = ParseReason(e);
      }
    }
  }

  if (failure.empty()) {
    int bad = 0;
    std::string first_bad;
    for (const auto& [key, entry] : root.items()) {
      auto parsed = EntryFromJson(entry);
      if (auto* value = std::get_if<Value>(&parsed)) {
        s.values.emplace(key, std::move(*value));
      } else if (bad++ == 0) {
        first_bad = "\"" + Printable(key) + "\": " + std::get<std::string>(parsed);
      }
    }
    if (bad == 0) return true;
    // Keep the original beside the file: the next save drops the bad entries.
    const fs::path aside = AsideName(file);
    fs::copy_file(file, aside, ec);
    if (ec) {
      s.saves_blocked = true;
      log::Error(
          "PlayerPrefs: {} bad entries in \"{}\" skipped (first {}); the file could not be copied aside ({}), "
          "so preferences will not be saved this run",
          bad, file.string(), first_bad, ec.message());
    } else {
      log::Error("PlayerPrefs: {} bad entries in \"{}\" skipped (first {}); the original is kept as \"{}\"", bad,
                 file.string(), first_bad, aside.string());
      s.dirty = true;  // rewrite the file without the bad entries at the next flush
    }
    return false;
  }

  const fs::path aside = AsideName(file);
  fs::rename(file, aside, ec);
  if (ec) {
    s.saves_blocked = true;
    log::Error(
        "PlayerPrefs: cannot read \"{}\" ({}); starting empty; the file could not be set aside ({}), so "
        "preferences will not be saved this run",
        file.string(), failure, ec.message());
  } else {
    log::Error("PlayerPrefs: cannot read \"{}\" ({}); starting empty, the file is kept as \"{}\"", file.string(),
               failure, aside.string());
  }
  return false;
}

void Put(std::string_view key, Value value) {
  if (!ValidUtf8(key) || (std::holds_alternative<std::string>(value) && !ValidUtf8(std::get<std::string>(value)))) {
    log::Error("PlayerPrefs: key \"{}\" or its value is not valid UTF-8 text; not stored", Printable(key));
    return;
  }
  Store& s = S();
  std::lock_guard lock(s.mutex);
  auto it = s.values.find(key);
  if (it == s.values.end()) {
    s.values.emplace(std::string(key), std::move(value));
  } else {
    // Writing the same value again changes nothing on disk. Floats compare by bits so that
    // NaN stays equal to itself and -0 differs from 0.
    bool same = it->second.index() == value.index();
    if (same) {
      if (const auto* f = std::get_if<float>(&value)) {
        const float old = std::get<float>(it->second);
        same = std::memcmp(&old, f, sizeof old) == 0;
      } else {
        same = it->second == value;
      }
    }
    if (same) return;
    it->second = std::move(value);
  }
  s.dirty = true;
}

template <class T>
T Get(std::string_view key, T fallback) {
  Store& s = S();
  std::lock_guard lock(s.mutex);
  const auto it = s.values.find(key);
  if (it == s.values.end()) return fallback;
  if (const T* v = std::get_if<T>(&it->second)) return *v;
  return fallback;
}

}  // namespace

bool PlayerPrefs::Open(const std::filesystem::path& path) {
  Store& s = S();
  std::lock_guard lock(s.mutex);
  if (!s.path.empty() && s.dirty) WriteLocked(s);
  s.values.clear();
  s.dirty = false;
  s.saves_blocked = false;
  s.write_failing = false;
  s.path.clear();

  // Only a regular file (or none) can be the store: a folder, a device or a pipe at that path is
  // not ours to read, move or replace, so it is left as it is and nothing is stored.
  std::error_code ec;
  const auto status = fs::status(path, ec);
  if (status.type() != fs::file_type::not_found && !ec && !fs::is_regular_file(status)) {
    log::Error(
        "PlayerPrefs: \"{}\" is {}, not a preferences file; it is left untouched and no preferences "
        "are read or saved",
        path.string(), KindOf(status.type()));
    return false;
  }

  // A temporary file left by a write that was cut short (the process was killed) holds nothing
  // the store needs: the rename that would have made it the file never happened.
  fs::path temp = path;
  temp += ".tmp";
  if (fs::is_regular_file(fs::symlink_status(temp, ec))) {
    if (fs::remove(temp, ec)) log::Info("PlayerPrefs: removed \"{}\" left by an interrupted save", temp.string());
  }

  s.path = path;
  return ReadLocked(s);
}

std::filesystem::path PlayerPrefs::Path() {
  Store& s = S();
  std::lock_guard lock(s.mutex);
  return s.path;
}

void PlayerPrefs::SetString(std::string_view key, std::string_view value) { Put(key, std::string(value)); }

std::string PlayerPrefs::GetString(std::string_view key, std::string_view fallback) {
  return Get<std::string>(key, std::string(fallback));
}

void PlayerPrefs::SetInt(std::string_view key, int32_t value) { Put(key, value); }

int32_t PlayerPrefs::GetInt(std::string_view key, int32_t fallback) { return Get<int32_t>(key, fallback); }

void PlayerPrefs::SetFloat(std::string_view key, float value) { Put(key, value); }

float PlayerPrefs::GetFloat(std::string_view key, float fallback) { return Get<float>(key, fallback); }

bool PlayerPrefs::HasKey(std::string_view key) {
  Store& s = S();
  std::lock_guard lock(s.mutex);
  return s.values.find(key) != s.values.end();
}

void PlayerPrefs::DeleteKey(std::string_view key) {
  Store& s = S();
  std::lock_guard lock(s.mutex);
  const auto it = s.values.find(key);
  if (it == s.values.end()) return;
  s.values.erase(it);
  s.dirty = true;
}

void PlayerPrefs::DeleteAll() {
  Store& s = S();
  std::lock_guard lock(s.mutex);
  if (s.values.empty()) return;
  s.values.clear();
  s.dirty = true;
}

bool PlayerPrefs::Save() {
  Store& s = S();
  std::lock_guard lock(s.mutex);
  return WriteLocked(s);
}

bool PlayerPrefs::FlushIfDirty() {
  Store& s = S();
  std::lock_guard lock(s.mutex);
  if (!s.dirty || s.path.empty()) return true;
  return WriteLocked(s);
}

bool PlayerPrefs::Dirty() {
  Store& s = S();
  std::lock_guard lock(s.mutex);
  return s.dirty;
}

void PlayerPrefs::Close() {
  Store& s = S();
  std::lock_guard lock(s.mutex);
  if (!s.path.empty() && s.dirty) WriteLocked(s);
  s.values.clear();
  s.path.clear();
  s.dirty = false;
  s.saves_blocked = false;
  s.write_failing = false;
}

}  // namespace engine
