-- No pairing rule and no static source.
INSERT INTO association VALUES ('CIM_SystemDevice', 'root/cimv2', 'CIM_ComputerSystem', 'CIM_Fan',
  '["GroupComponent", "PartComponent"]', '["REF", "REF"]', '[]', '[]', '[]', '[]', NULL);
INSERT INTO plugins VALUES ('CIM_SystemDevice', 'Dynamic', '{plugin:accept}', 'HalvetTestCondition');
