#pragma once
// Stored preferences: text, 32-bit integer and 32-bit float values by key, kept in memory and
// written to one JSON file. A key holds one type at a time; reading it as another type gives the
// caller's default. Writes go to memory at once and reach the file on Save() or FlushIfDirty()
// (which the frame loop calls at the end of every frame and on quit). The file is replaced
// atomically (temporary file in the same folder, flushed, synced, renamed over), so a crash
// leaves either the old or the new file; a temporary file left by a killed write is removed at the
// next Open. A file that cannot be read (not JSON, a NUL byte, larger than kMaxFileBytes) is set
// aside as "<file>.corrupt" before anything writes over it. A path that is not a regular file (a
// folder, a device, a pipe) is never read, moved or written: Open refuses it.
//
// File format: {"<key>": {"type": "string" | "int" | "float", "value": <value>}, ...}; a float
// that is not finite is stored as the text "NaN", "Infinity" or "-Infinity".
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

/// The stored preferences of the process (static, like the platform's own).
class PlayerPrefs {
 public:
  PlayerPrefs() = delete;

  /// Largest file Open reads; a larger one is treated as corrupt (the store never writes that much).
  static constexpr std::size_t kMaxFileBytes = 4u * 1024u * 1024u;

  /// Uses `path` as the store: flushes and forgets what was open (values set while no file was
  /// open are dropped), then reads the file (a missing file is an empty store). Returns false when
  /// the file existed but could not be read (it is reported, set aside as "<file>.corrupt" and the
  /// store starts empty) or had unusable entries (reported and skipped; the original is copied
  /// aside), and when `path` is not a regular file (reported and left untouched; no file is then
  /// open, Path() is empty and values live in memory only).
  static bool Open(const std::filesystem::path& path);
  /// The file in use; empty when none is open (values then live in memory only).
  static std::filesystem::path Path();

  /// Stores a text value (valid UTF-8; other text is refused with an error line).
  static void SetString(std::string_view key, std::string_view value);
  /// The text under `key`, or `fallback` when the key is missing or holds another type.
  static std::string GetString(std::string_view key, std::string_view fallback = "");
  /// Stores a 32-bit integer value.
  static void SetInt(std::string_view key, int32_t value);
  /// The integer under `key`, or `fallback` when the key is missing or holds another type.
  static int32_t GetInt(std::string_view key, int32_t fallback = 0);
  /// Stores a 32-bit float value.
  static void SetFloat(std::string_view key, float value);
  /// The float under `key`, or `fallback` when the key is missing or holds another type.
  static float GetFloat(std::string_view key, float fallback = 0.0f);

  /// True when `key` holds a value of any type.
  static bool HasKey(std::string_view key);
  /// Removes `key` and its value.
  static void DeleteKey(std::string_view key);
  /// Removes every key.
  static void DeleteAll();

  /// Writes the store to its file now. True when written; false when no file is open or the
  /// write failed (reported; the changes stay in memory and a later flush retries).
  static bool Save();
  /// Writes the store when something changed since the last write and a file is open; false when
  /// that write failed or writing is blocked.
  static bool FlushIfDirty();
  /// True when changes wait to be written.
  static bool Dirty();
  /// Flushes, then forgets the file and every value.
  static void Close();
};

}  // namespace engine
