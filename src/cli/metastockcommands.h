// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/metastock/metalib.h"

#include <string>
#include <vector>

namespace tessaly::cli {

// The subcommands of "tessaly-cli metastock", each given its operands after DIR with the folder
// open (and locked, for the ones that write). Each returns the exit status.
using MetaStockOperands = std::vector<std::string>;

int ListFolder(MetaLib& library);
int DumpSecurity(MetaLib& library, const std::string& symbol);
int AddSecurity(MetaLib& library, const MetaStockOperands& operands, const std::string& name);
int RenameSecurity(MetaLib& library, const MetaStockOperands& operands, const std::string& name);
int DeleteSecurities(MetaLib& library, const MetaStockOperands& operands);
int DeleteFiles(MetaLib& library, const MetaStockOperands& operands);
int DeleteRecordRange(MetaLib& library, const MetaStockOperands& operands);
int UpdateOneRecord(MetaLib& library, const MetaStockOperands& operands);
int FindByName(MetaLib& library, const MetaStockOperands& operands);
int CheckFolder(MetaLib& library);

// A security's line as list prints it: file, symbol, name, periodicity, first and last date, records.
void PrintSecurity(MetaLib& library, const MetaStockSecurity& security, int& status);
// A date given as YYYYMMDD; nullopt for anything else.
std::optional<std::int32_t> ParseLongDate(const std::string& text);

} // namespace tessaly::cli
