-- The two tables every check fixture starts from; each fixture adds its rows.
CREATE TABLE association (ClassName TEXT NOT NULL, NameSpace TEXT, LeftClass TEXT,
  RightClass TEXT, PropertyNames TEXT, PropertyTypes TEXT, StaticLeftClasses TEXT,
  StaticRightClasses TEXT, DynamicLeftClassList TEXT, DynamicRightClassList TEXT,
  StaticInstanceSource TEXT);
CREATE TABLE plugins (ClassName TEXT, Kind TEXT, Library TEXT, Symbol TEXT);
