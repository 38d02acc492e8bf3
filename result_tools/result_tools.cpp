// Result tools.
