-- No pairing rule, but static rows that fit.
INSERT INTO association VALUES ('CIM_SystemDevice', 'root/cimv2', 'CIM_ComputerSystem', 'CIM_Fan',
  '["GroupComponent", "PartComponent", "Label"]', '["REF", "REF", "string"]',
  '["CIM_ComputerSystem"]', '["CIM_Fan"]', '[]', '[]', 'system_fans');
CREATE TABLE static_sources (Source TEXT, ClassName TEXT);
INSERT INTO static_sources VALUES ('system_fans', 'CIM_SystemDevice');
CREATE TABLE system_fans (GroupComponent TEXT, PartComponent TEXT, Label TEXT);
INSERT INTO system_fans VALUES ('GroupComponent=root/cimv2:CIM_ComputerSystem.Name="bmc"',
  'PartComponent=root/cimv2:CIM_Fan.DeviceID="f1",SystemName="bmc"', 'front');
