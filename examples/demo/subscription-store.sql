-- The controller's CIM-XML subscription store before the tour: the tables of
-- libProviderHelper (docs/database.md) and one filter record, which the event
-- service defined. A create of a CIM-XML subscription must find its filter
-- here; the provider only reads filters and writes subscriptions.
CREATE TABLE indication_filters (
  Name   TEXT PRIMARY KEY NOT NULL,
  Value1 INTEGER NOT NULL DEFAULT 0,
  Value2 INTEGER NOT NULL DEFAULT 0,
  Value3 INTEGER NOT NULL DEFAULT 0);
CREATE TABLE indication_subscriptions (
  HandlerName TEXT NOT NULL,
  FilterName  TEXT NOT NULL,
  Value1      INTEGER NOT NULL DEFAULT 0,
  Value2      INTEGER NOT NULL DEFAULT 0,
  Value3      INTEGER NOT NULL DEFAULT 0,
  Enabled     INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (HandlerName, FilterName));
INSERT INTO indication_filters VALUES ('IndicationFilter:CIMXML-FanFailure', 1, 2, 3);
