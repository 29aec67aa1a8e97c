#pragma once

#include <QString>

#include <cstdint>

// Large registers for the benchmarks: realistic items, and the same items on every run for one seed.
namespace benchdata {

inline constexpr std::uint64_t defaultSeed = 0x5A454C54'524F5641;

// Creates databaseFile with the program's own schema and seed kinds (CreateDatabase, which logs to the
// file's folder), then adds count items with ids 1..count in one transaction. Needs a QCoreApplication for
// the SQL driver. Throws std::runtime_error when the file is already there or anything fails.
void generateRegister(const QString& databaseFile, int count, std::uint64_t seed = defaultSeed);

} // namespace benchdata
