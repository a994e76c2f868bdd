-- The only plugin record is not of kind Dynamic.
INSERT INTO association VALUES ('CIM_SystemDevice', 'root/cimv2', 'CIM_ComputerSystem', 'CIM_Fan',
  '["GroupComponent", "PartComponent"]', '["REF", "REF"]', '[]', '[]', '["CIM_ComputerSystem"]', '["CIM_Fan"]', NULL);
INSERT INTO plugins VALUES ('CIM_SystemDevice', 'Static', '{plugin:accept}', 'HalvetTestCondition');
