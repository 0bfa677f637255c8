// The six settings files in the program directory: config.xml, filter.xml,
// folder.xml, local.xml, statistic.xml and rss.xml. Each save builds a fresh
// document from the record and replaces the file atomically; each load reads
// the file and takes its values. `dir` ends in "/". The caller holds the
// settings lock for the whole call, so these saves write under it: they
// serve the start-up read and callers that write before anything else
// runs; a change of the record saves through ChangeSettings
// (SettingsChange.h), which writes after the lock is released.
//
// A file that exists but cannot be read or parsed is renamed to NAME.broken
// (replacing an older one) by its load, with one log line, so that a later
// save never overwrites what the user had.
#pragma once

#include <string>

#include "config/Settings.h"
#include "platform/ResultCodes.h"

namespace orv {

inline constexpr char kConfigFile[] = "config.xml";
inline constexpr char kFilterFile[] = "filter.xml";
inline constexpr char kFolderFile[] = "folder.xml";
inline constexpr char kLocalFile[] = "local.xml";
inline constexpr char kStatisticFile[] = "statistic.xml";
inline constexpr char kCatalogueFile[] = "rss.xml";
// Not one of the six: the received mail that waits to be fetched again.
inline constexpr char kWaitListFile[] = "mailwait.xml";

// Saves return 0 when the file was written, else the cause (STG_E_MEDIUMFULL
// for a full disk, E_ACCESSDENIED, E_OUTOFMEMORY, E_FAIL), logged by file
// name; the previous file is left as it was and the record is unchanged.
// config.xml gets mode 0600 (it holds passwords), the others 0644.
[[nodiscard]] Result SaveConfig(const std::string& dir, const SettingsData& data);
[[nodiscard]] Result SaveFilter(const std::string& dir, const SettingsData& data);
[[nodiscard]] Result SaveFolder(const std::string& dir, const SettingsData& data);
[[nodiscard]] Result SaveLocal(const std::string& dir, const SettingsData& data);
[[nodiscard]] Result SaveStatistic(const std::string& dir, const SettingsData& data);
[[nodiscard]] Result SaveCatalogue(const std::string& dir, const SettingsData& data);
[[nodiscard]] Result SaveWaitList(const std::string& dir, const SettingsData& data);

// Loads return whether the file was read. A missing or broken file changes
// nothing in the record. A list that the file holds replaces the list in
// the record.
[[nodiscard]] bool LoadConfig(const std::string& dir, SettingsData& data);
[[nodiscard]] bool LoadFilter(const std::string& dir, SettingsData& data);
[[nodiscard]] bool LoadFolder(const std::string& dir, SettingsData& data);
[[nodiscard]] bool LoadLocal(const std::string& dir, SettingsData& data);
[[nodiscard]] bool LoadStatistic(const std::string& dir, SettingsData& data);
// A failed read leaves the catalogue empty.
[[nodiscard]] bool LoadCatalogue(const std::string& dir, SettingsData& data);
// The list read replaces the record's (at most kMaxWaitingMail entries).
[[nodiscard]] bool LoadWaitList(const std::string& dir, SettingsData& data);

// The read at start: loads the five settings files, rss.xml and
// mailwait.xml; a file that was not read (missing, or broken and set
// aside) is written afresh from the record, except rss.xml and
// mailwait.xml, which are never written here. No file is
// written because another one failed.
void StartupRead(const std::string& dir, SettingsData& data);

}  // namespace orv
