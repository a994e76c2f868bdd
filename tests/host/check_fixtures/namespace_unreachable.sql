-- Registered in root/interop, but both ends live in root/cimv2.
INSERT INTO association VALUES ('CIM_SystemDevice', 'root/interop', 'CIM_ComputerSystem', 'CIM_Fan',
  '["GroupComponent", "PartComponent"]', '["REF", "REF"]', '[]', '[]', '["CIM_ComputerSystem"]', '["CIM_Fan"]', NULL);
INSERT INTO plugins VALUES ('CIM_SystemDevice', 'Dynamic', '{plugin:accept}', 'HalvetTestCondition');
