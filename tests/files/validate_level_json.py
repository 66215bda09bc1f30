# Validates JSON files against a JSON Schema (draft 2020-12) with
# python3-jsonschema. Prints each violation as "FILE: PATH: MESSAGE".
# Exit status: 0 every file is valid, 1 a file is not, 2 the schema itself is not.
#   python3 validate_level_json.py SCHEMA FILE...
import json
import sys

import jsonschema

with open(sys.argv[1], encoding="utf-8") as f:
    schema = json.load(f)
try:
    jsonschema.Draft202012Validator.check_schema(schema)
except jsonschema.exceptions.SchemaError as error:
    print(f"{sys.argv[1]}: {error.message}")
    sys.exit(2)
validator = jsonschema.Draft202012Validator(schema)
invalid = False
for path in sys.argv[2:]:
    with open(path, encoding="utf-8") as f:
        level = json.load(f)
    for error in validator.iter_errors(level):
        invalid = True
        place = "/".join(str(p) for p in error.absolute_path)
        print(f"{path}: {place}: {error.message}")
sys.exit(1 if invalid else 0)
