#!/bin/sh
# Coverage is never collected here.
exit 1
