-- A plugin library without the symbol named.
INSERT INTO association VALUES ('CIM_SystemDevice', 'root/cimv2', 'CIM_ComputerSystem', 'CIM_Fan',
  '["GroupComponent", "PartComponent"]', '["REF", "REF"]', '[]', '[]', '["CIM_ComputerSystem"]', '["CIM_Fan"]', NULL);
INSERT INTO plugins VALUES ('CIM_SystemDevice', 'Dynamic', '{plugin:nosymbol}', 'HalvetTestCondition');
