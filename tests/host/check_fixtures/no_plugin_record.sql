-- An association class without a plugin record.
INSERT INTO association VALUES ('CIM_SystemDevice', 'root/cimv2', 'CIM_ComputerSystem', 'CIM_Fan',
  '["GroupComponent", "PartComponent"]', '["REF", "REF"]', '[]', '[]', '["CIM_ComputerSystem"]', '["CIM_Fan"]', NULL);
