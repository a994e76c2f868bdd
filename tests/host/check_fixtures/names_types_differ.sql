-- Three property names, two types.
INSERT INTO association VALUES ('CIM_SystemDevice', 'root/cimv2', 'CIM_ComputerSystem', 'CIM_Fan',
  '["GroupComponent", "PartComponent", "Label"]', '["REF", "REF"]', '[]', '[]', '["CIM_ComputerSystem"]', '["CIM_Fan"]', NULL);
INSERT INTO plugins VALUES ('CIM_SystemDevice', 'Dynamic', '{plugin:accept}', 'HalvetTestCondition');
