// Script generator.
