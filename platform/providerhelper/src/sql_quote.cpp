// Quoting of SQL identifiers and literals.
#include "sql_quote.h"

namespace providerhelper {

std::string QuoteSql(std::string_view text, SqlQuote kind) {
  const char quote = kind == SqlQuote::Identifier ? '"' : '\'';
  std::string out;
  // Exact size unless a quote inside gets doubled; the string then grows past it.
  out.reserve(text.size() + 2);
  out.push_back(quote);
  for (char c : text) {
    out.push_back(c);
    // A lone quote would end the quoted text early: as an Identifier, a"b becomes "a""b".
    if (c == quote) out.push_back(quote);
  }
  out.push_back(quote);
  return out;
}

}  // namespace providerhelper
