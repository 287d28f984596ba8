#!/bin/sh
# Runs the table named first from TABLE_DIR with the remaining arguments.
table=$1
shift
exec "$TABLE_DIR/$table" "$@"
