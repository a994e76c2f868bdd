// The one quoting function for names that go into SQL text.
#ifndef PROVIDERHELPER_SQL_QUOTE_H
#define PROVIDERHELPER_SQL_QUOTE_H

#include <string>
#include <string_view>

namespace providerhelper {

enum class SqlQuote {
  Identifier,  // a table or column name: in double quotes, each " doubled
  Literal,     // a text value: in single quotes, each ' doubled
};

// `text` quoted as `kind`. Every table or column name this library puts into
// SQL text goes through here; values are bound as statement parameters where
// SQLite allows it, and quoted here where it does not.
std::string QuoteSql(std::string_view text, SqlQuote kind);

}  // namespace providerhelper

#endif
