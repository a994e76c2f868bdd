-- The static source is listed for another class.
INSERT INTO association VALUES ('CIM_SystemDevice', 'root/cimv2', 'CIM_ComputerSystem', 'CIM_Fan',
  '["GroupComponent", "PartComponent", "Label"]', '["REF", "REF", "string"]',
  '["CIM_ComputerSystem"]', '["CIM_Fan"]', '["CIM_ComputerSystem"]', '["CIM_Fan"]', 'system_fans');
INSERT INTO plugins VALUES ('CIM_SystemDevice', 'Dynamic', '{plugin:accept}', 'HalvetTestCondition');
CREATE TABLE static_sources (Source TEXT, ClassName TEXT);
INSERT INTO static_sources VALUES ('system_fans', 'CIM_Other');
CREATE TABLE system_fans (GroupComponent TEXT, PartComponent TEXT, Label TEXT);
