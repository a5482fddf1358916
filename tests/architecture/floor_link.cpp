// Nothing of its own: the floor linked whole into it must find every symbol it uses in the
// floors it links (tests/architecture/floor_links.cmake).
int main() { return 0; }
