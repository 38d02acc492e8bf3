// Shared records of the distance-model programs.
