-- A type name the provider does not know.
INSERT INTO association VALUES ('CIM_SystemDevice', 'root/cimv2', 'CIM_ComputerSystem', 'CIM_Fan',
  '["GroupComponent", "PartComponent", "Speed"]', '["REF", "REF", "uint8"]', '[]', '[]', '["CIM_ComputerSystem"]', '["CIM_Fan"]', NULL);
INSERT INTO plugins VALUES ('CIM_SystemDevice', 'Dynamic', '{plugin:accept}', 'HalvetTestCondition');
