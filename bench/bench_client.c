/* The client the launch benchmarks start: it ends at once, and it is linked
 * statically so that its own start costs the launchers as little as it can. */
int main(void) { return 0; }
